// The first allocation that fails is answered from the reserve and ends the
// session in order; it is never the abort that would leave the BBS's drop
// file unwritten.
#include <sys/resource.h>

#include <fstream>
#include <memory>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "host/memory_reserve.h"
#include "support/sanitizer.h"

namespace {

int failures_seen = 0;
void count_failure() { ++failures_seen; }

size_t address_space_now()
{
    size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The limit is the process's: the tests after this one, and every program
// they start, would inherit it, so it goes back to what it was.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(size_t bytes)
    {
        getrlimit(RLIMIT_AS, &before_);
        rlimit limit{bytes, before_.rlim_max};
        set_ = setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &before_); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    bool set() const { return set_; }

private:
    rlimit before_{};
    bool set_ = false;
};

TEST(MemoryReserve, TheFirstFailedAllocationIsServedAndEndsTheSessionOnce)
{
    if (under_address_sanitizer) GTEST_SKIP() << "the sanitizer's shadow memory defeats an address-space limit";
    constexpr size_t chunk = 256 * 1024;
    host::hold_memory_reserve(count_failure, 32 * chunk);
    AddressSpaceLimit limit(address_space_now() + (64u << 20));
    ASSERT_TRUE(limit.set());

    std::vector<std::unique_ptr<char[]>> held;
    held.reserve(4096);
    bool threw = false;
    try {
        while (held.size() < 4096) held.emplace_back(new char[chunk]);
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    // The limit was reached, the reserve was given back once and served
    // further allocations (more chunks than the limit alone allows), and only
    // with the reserve spent did an allocation fail.
    EXPECT_TRUE(threw);
    EXPECT_TRUE(host::memory_reserve_spent());
    EXPECT_EQ(failures_seen, 1);
    EXPECT_GT(held.size(), (64u << 20) / chunk);
}

}  // namespace
