#pragma once
// A body of code with a stack of its own, run on the calling thread in turns with its caller:
// Resume runs the body until it calls Suspend or ends; Suspend goes back to the Resume that ran
// it. Nothing ever runs at the same time as anything else: only the stacks take turns.
//
//     TFiber fiber([] { StepOne(); TFiber::Suspend(); StepTwo(); });
//     fiber.Resume(); // StepOne
//     fiber.Resume(); // StepTwo; fiber.Finished() now
//
// An exception that escapes the body ends it and is thrown again by the Resume that ran it, on
// the caller's stack: no exception ever unwinds from one stack into another. The thread's
// exception handling state is shared by every stack, so a body must not suspend while it
// handles an exception (SuspendAllowed says whether it may).

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

namespace quorvia {

class TFiber {
public:
    explicit TFiber(std::function<void()> body);
    // A fiber destroyed while suspended never runs the rest of its body: whatever lives on its
    // stack is not destroyed. Run every fiber to its end.
    ~TFiber();
    TFiber(const TFiber&) = delete;
    TFiber& operator=(const TFiber&) = delete;

    // Runs the body until it suspends or ends. Nothing happens once it has ended.
    void Resume();
    bool Finished() const { return finished_; }

    // Called inside a body: back to the Resume that runs it.
    static void Suspend();
    // Whether the calling code runs inside a body that may suspend now: it does not handle an
    // exception, nor unwind for one.
    static bool SuspendAllowed();

private:
    class TStack;
    struct TContexts;
    static void Entry();
    // From the body's stack back to the caller's; ending: the body will never be resumed.
    void SwitchToCaller(bool ending);

    std::function<void()> body_;
    std::unique_ptr<TStack> stack_;
    std::unique_ptr<TContexts> contexts_;
    std::exception_ptr escaped_;
    bool finished_ = false;
    // The caller's stack, for the sanitizer's bookkeeping of stack switches.
    const void* callerStackBottom_ = nullptr;
    std::size_t callerStackSize_ = 0;
};

} // namespace quorvia
