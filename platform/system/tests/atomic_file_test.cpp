// SPDX-License-Identifier: MIT
// A file replaced all at once: written whole or not at all, and no new file left behind.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "system/atomic_file.h"
#include "testsupport/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override { std::ofstream(target_, std::ios::binary) << "old content\n"; }
    void TearDown() override { fs::permissions(dir_, fs::perms::owner_all); }
    // The folder's entries other than the target.
    std::vector<std::string> others() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path() != target_) out.push_back(e.path().filename().string());
        return out;
    }
    testsupport::TempFolder folder_{"atomic-file-test"};
    fs::path dir_ = folder_.path(), target_ = dir_ / "settings.ini";
};

TEST_F(AtomicFile, ReplacesTheFileWithItsModeAndLeavesNothingBeside) {
    ASSERT_EQ(platform::writeFileAtomically(target_.string(), "new content\n", {0600, {}, true}),
              0);
    EXPECT_EQ(slurp(target_), "new content\n");
    struct stat st {};
    ASSERT_EQ(::stat(target_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(others(), std::vector<std::string>{});
    // A file that did not exist is made the same way.
    const fs::path fresh = dir_ / "fresh.txt";
    ASSERT_EQ(platform::writeFileAtomically(fresh.string(), "", {}), 0);
    EXPECT_TRUE(fs::exists(fresh));
}

// Each way a write can fail: the error of the step that failed, the old file as it was, and no
// new file left beside it.
struct Failure {
    const char* name;
    // Prepares the failure; returns the path to write, or "" to skip (with the reason in *why).
    std::function<std::string(const fs::path& dir, const fs::path& target, std::string* why)> setUp;
    bool inChild; // the write runs in a child process (for process limits)
};

class AtomicFileFailure : public AtomicFile, public ::testing::WithParamInterface<Failure> {};

TEST_P(AtomicFileFailure, KeepsTheOldContent) {
    const std::string text(64 * 1024, 'n');
    std::string why;
    if (GetParam().inChild) {
        pid_t pid = ::fork();
        if (pid == 0) {
            const std::string path = GetParam().setUp(dir_, target_, &why);
            ::_exit(platform::writeFileAtomically(path, text, {}) == EFBIG ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    } else {
        const std::string path = GetParam().setUp(dir_, target_, &why);
        if (path.empty()) GTEST_SKIP() << why;
        EXPECT_NE(platform::writeFileAtomically(path, text, {}), 0);
    }
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(slurp(target_), "old content\n");
    EXPECT_EQ(others().size(), fs::is_directory(dir_ / "folder") ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, AtomicFileFailure,
    ::testing::Values(Failure{"folder_missing",
                              [](const fs::path& dir, const fs::path&, std::string*) {
                                  return (dir / "missing" / "settings.ini").string();
                              },
                              false},
                      // A folder no new file can be made in, as a read-only disk would be.
                      Failure{"folder_read_only",
                              [](const fs::path& dir, const fs::path& target, std::string* why) {
                                  fs::permissions(dir,
                                                  fs::perms::owner_read | fs::perms::owner_exec);
                                  if (::access(dir.c_str(), W_OK) == 0) {
                                      *why = "this user writes into read-only folders (root)";
                                      return std::string();
                                  }
                                  return target.string();
                              },
                              false},
                      // A file system no file can be made in, whoever asks.
                      Failure{"read_only_file_system",
                              [](const fs::path&, const fs::path&, std::string*) {
                                  return std::string("/proc/settings.ini");
                              },
                              false},
                      // A disk error part-way through the write: the file cannot grow past 1 KiB.
                      Failure{"disk_error_while_writing",
                              [](const fs::path&, const fs::path& target, std::string*) {
                                  std::signal(SIGXFSZ, SIG_IGN);
                                  rlimit limit{1024, 1024};
                                  ::setrlimit(RLIMIT_FSIZE, &limit);
                                  return target.string();
                              },
                              true},
                      // The target is a folder: the rename at the end fails.
                      Failure{"target_is_a_folder",
                              [](const fs::path& dir, const fs::path&, std::string*) {
                                  fs::create_directory(dir / "folder");
                                  std::ofstream(dir / "folder" / "inside") << "x";
                                  return (dir / "folder").string();
                              },
                              false}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
