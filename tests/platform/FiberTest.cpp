// Fibers take turns on the test's thread; their stacks keep what they hold across the turns.

#include "platform/Fiber.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace quorvia;

TEST(Fiber, BodiesTakeTurnsAndKeepTheirStacksAcrossThem) {
    std::vector<std::string> trace;
    auto body = [&trace](const std::string& name) {
        return [&trace, name] {
            std::string held = name + " held"; // on the fiber's own stack
            volatile char deep[512 * 1024];    // more than a small stack would give
            deep[0] = 'x';
            trace.push_back(name + " 1");
            TFiber::Suspend();
            trace.push_back(held + (deep[0] == 'x' ? " 2" : " lost"));
        };
    };
    TFiber a(body("a")), b(body("b"));
    a.Resume();
    b.Resume();
    EXPECT_FALSE(a.Finished());
    b.Resume();
    a.Resume();
    EXPECT_TRUE(a.Finished() && b.Finished());
    a.Resume(); // nothing left to run
    EXPECT_EQ(trace, (std::vector<std::string>{"a 1", "b 1", "b held 2", "a held 2"}));
}

TEST(Fiber, AnEscapingErrorComesOutOfResumeAndNoBodySuspendsWhileHandlingOne) {
    std::vector<bool> allowed;
    TFiber fiber([&allowed] {
        allowed.push_back(TFiber::SuspendAllowed());
        try {
            throw std::runtime_error("inner");
        } catch (const std::exception&) {
            allowed.push_back(TFiber::SuspendAllowed());
        }
        TFiber::Suspend();
        throw std::runtime_error("escaped");
    });
    EXPECT_FALSE(TFiber::SuspendAllowed()); // not in a fiber
    fiber.Resume();
    EXPECT_EQ(allowed, (std::vector<bool>{true, false}));
    try {
        fiber.Resume();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "escaped");
    }
    EXPECT_TRUE(fiber.Finished());
}
