// Fibers on ucontext: each has a stack of its own, mapped with a guard page below it so that an
// overflow faults at once instead of writing over other memory. The mapping is reserved, not
// committed: only the pages a body touches take memory, as with a thread's stack.
//
// Built with AddressSanitizer, every switch between stacks is announced to it, as it asks, so
// that it keeps track of which stack is in use.

#include "platform/Fiber.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define QUORVIA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVIA_ASAN 1
#endif
#endif

#if defined(QUORVIA_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace quorvia {

namespace {

// As much as a thread gets: the scan's walks handle window messages, and a repaint can go deep.
constexpr std::size_t StackSize = std::size_t(8) << 20;

thread_local TFiber* running = nullptr;

void StartSwitch([[maybe_unused]] void** fakeStack, [[maybe_unused]] const void* bottom,
                 [[maybe_unused]] std::size_t size) {
#if defined(QUORVIA_ASAN)
    __sanitizer_start_switch_fiber(fakeStack, bottom, size);
#endif
}

void FinishSwitch([[maybe_unused]] void* fakeStack, [[maybe_unused]] const void** bottomOld,
                  [[maybe_unused]] std::size_t* sizeOld) {
#if defined(QUORVIA_ASAN)
    __sanitizer_finish_switch_fiber(fakeStack, bottomOld, sizeOld);
#endif
}

} // namespace

class TFiber::TStack {
public:
    TStack() : guard_(std::size_t(sysconf(_SC_PAGESIZE))) {
        void* mapping = mmap(nullptr, guard_ + StackSize, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (mapping == MAP_FAILED)
            throw std::runtime_error("Out of memory for a fiber's stack.");
        mapping_ = static_cast<char*>(mapping);
        if (mprotect(mapping_, guard_, PROT_NONE) != 0) {
            munmap(mapping_, guard_ + StackSize);
            throw std::runtime_error("Cannot guard a fiber's stack.");
        }
    }
    ~TStack() {
#if defined(QUORVIA_ASAN)
        // Frames that lived here leave poisoned shadow behind; whatever is mapped here next
        // must not inherit it.
        ASAN_UNPOISON_MEMORY_REGION(Bottom(), StackSize);
#endif
        munmap(mapping_, guard_ + StackSize);
    }
    TStack(const TStack&) = delete;
    TStack& operator=(const TStack&) = delete;

    char* Bottom() const {
        return mapping_ + guard_;
    }
    static std::size_t Size() {
        return StackSize;
    }

private:
    std::size_t guard_;
    char* mapping_ = nullptr;
};

struct TFiber::TContexts {
    ucontext_t body;
    ucontext_t caller;
};

TFiber::TFiber(std::function<void()> body)
    : body_(std::move(body)), stack_(std::make_unique<TStack>()),
      contexts_(std::make_unique<TContexts>()) {
    if (getcontext(&contexts_->body) != 0)
        throw std::runtime_error("Cannot set up a fiber.");
    contexts_->body.uc_stack.ss_sp = stack_->Bottom();
    contexts_->body.uc_stack.ss_size = TStack::Size();
    contexts_->body.uc_link = nullptr; // the body never returns: Entry switches away at its end
    makecontext(&contexts_->body, &TFiber::Entry, 0);
}

TFiber::~TFiber() = default;

void TFiber::Resume() {
    if (finished_)
        return;
    TFiber* const outer = std::exchange(running, this);
    void* fakeStack = nullptr;
    StartSwitch(&fakeStack, stack_->Bottom(), TStack::Size());
    swapcontext(&contexts_->caller, &contexts_->body);
    FinishSwitch(fakeStack, nullptr, nullptr);
    running = outer;
    if (escaped_)
        std::rethrow_exception(std::exchange(escaped_, nullptr));
}

void TFiber::Suspend() {
    if (!running)
        throw std::logic_error("TFiber::Suspend outside a fiber.");
    running->SwitchToCaller(false);
}

bool TFiber::SuspendAllowed() {
    return running && std::uncaught_exceptions() == 0 && !std::current_exception();
}

void TFiber::SwitchToCaller(bool ending) {
    void* fakeStack = nullptr;
    // An ending body's fake frames are freed with it (a null save slot says so).
    StartSwitch(ending ? nullptr : &fakeStack, callerStackBottom_, callerStackSize_);
    swapcontext(&contexts_->body, &contexts_->caller);
    FinishSwitch(fakeStack, &callerStackBottom_, &callerStackSize_);
}

void TFiber::Entry() {
    TFiber* const self = running;
    FinishSwitch(nullptr, &self->callerStackBottom_, &self->callerStackSize_);
    try {
        self->body_();
    } catch (...) {
        self->escaped_ = std::current_exception();
    }
    self->finished_ = true;
    self->SwitchToCaller(true);
}

} // namespace quorvia
