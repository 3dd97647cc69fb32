// Two nodes creating the same file at once, each spelling its name in its
// own case: DOS names know no case, so exactly one of them may make it.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/machine.h"
#include "pc/pc.h"
#include "support/temp_folder.h"

namespace {

constexpr int rounds = 300;
constexpr int nodes = 2;

// What both processes see: a barrier counter and who created the file in
// each round.
struct Shared {
    std::atomic<int> arrived;
    std::atomic<int> created[rounds][nodes];
    std::atomic<int> files_left[rounds];
};

void wait_for_all(Shared& shared, int generation)
{
    shared.arrived.fetch_add(1);
    while (shared.arrived.load() < generation * nodes) {
    }
}

bool create_new(const char* path)
{
    Registers r;
    r.ax = 0x5B00;
    r.cx = 0;
    r.set_ds_dx(far_pointer(path));
    interrupt(0x21, r);
    if (r.carry) return false;
    Registers close;
    close.ax = 0x3E00;
    close.bx = r.ax;
    interrupt(0x21, close);
    return true;
}

[[noreturn]] void run_node(Shared& shared, int node, const std::filesystem::path& folder)
{
    pc::Config config;
    config.virtual_clock = true;
    config.drives['C'] = folder.string();
    pc::boot(config);
    const char* name = node == 0 ? "C:\\UMFRAGE.DAT" : "C:\\umfrage.dat";
    int generation = 0;
    for (int round = 0; round < rounds; ++round) {
        wait_for_all(shared, ++generation);
        shared.created[round][node] = create_new(name) ? 1 : 0;
        wait_for_all(shared, ++generation);
        if (node == 0) {
            int count = 0;
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                ++count;
                std::filesystem::remove(entry.path());
            }
            shared.files_left[round] = count;
        }
        wait_for_all(shared, ++generation);
    }
    _exit(0);
}

}  // namespace

TEST(DosCreateNew, OnlyOneOfTwoNodesCreatesANameSpelledInTwoCases)
{
    TempFolder folder;
    void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    Shared& shared = *new (memory) Shared{};
    pid_t children[nodes];
    for (int node = 0; node < nodes; ++node) {
        children[node] = fork();
        if (children[node] == 0) run_node(shared, node, folder.path());
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int split_rounds = 0;
    for (int round = 0; round < rounds; ++round) {
        int made = shared.created[round][0] + shared.created[round][1];
        if (made != 1 || shared.files_left[round] != 1) ++split_rounds;
    }
    EXPECT_EQ(split_rounds, 0) << "of " << rounds << " rounds";
    munmap(memory, sizeof(Shared));
}
