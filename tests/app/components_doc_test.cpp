// `skyrope --components` run as the real binary (its own process, so only the
// game's types are registered): docs/components.md is what it prints now, the
// types come sorted, and defaults are read from fresh components.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "source_paths.h"

// Runs the built program as a child process and checks its printed component reference from the
// outside. run_binary starts it with the given options and hands back its exit status and
// everything it wrote to standard output; the tests compare that text with the checked-in file or
// pick headings and table rows out of it. Each test starts its own child, so they share no state.
extern char** environ;

namespace sky::test {
namespace {

namespace fs = std::filesystem;

struct Output {
  int status = -1;
  std::string out;
};

Output run_binary(std::vector<std::string> args) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  args.insert(args.begin(), SKYROPE_BINARY);
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not change between here and the
  // spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, SKYROPE_BINARY, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  Output r;
  char buf[4096];
  // Draining the pipe before waitpid matters: a child whose output overfills the pipe blocks until
  // someone reads. The loop ends once no write end is open, which is why the parent closes its own
  // first.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ComponentsDoc, DocsFileIsWhatTheBinaryPrints) {
  const Output r = run_binary({"--components"});
  ASSERT_EQ(r.status, 0);
  const fs::path doc = fs::path(SKY_SOURCE_CONTENT_DIR).parent_path() / "docs" / "components.md";
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole documents over the
  // hint.
  EXPECT_TRUE(r.out == read_file(doc))
      << doc.string() << " is out of date with the registered types; regenerate it with\n"
      << "  build/src/app/skyrope --components > docs/components.md";
}

TEST(ComponentsDoc, TypesAreSortedAndDefaultsComeFromFreshComponents) {
  const Output r = run_binary({"--components"});
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> names;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("## ", 0) == 0) names.push_back(line.substr(3));
  ASSERT_GT(names.size(), 10u) << r.out;
  // Strictly less, so a repeated heading fails as well as a misplaced one.
  for (size_t i = 1; i < names.size(); ++i) EXPECT_LT(names[i - 1], names[i]) << "sorted, each type once";
  // A fresh Transform sits at the origin with unit scale.
  const size_t transform = r.out.find("\n## Transform\n");
  ASSERT_NE(transform, std::string::npos);
  // If no heading follows, the length is huge and substr stops at the end of the text.
  const std::string section = r.out.substr(transform, r.out.find("\n## ", transform + 1) - transform);
  EXPECT_NE(section.find("| localScale | 3 numbers | `[1.0,1.0,1.0]` |"), std::string::npos) << section;
}

TEST(ComponentsDoc, TakesNoOtherOptions) {
  EXPECT_EQ(run_binary({"--components", "--headless"}).status, 2);
}

}  // namespace
}  // namespace sky::test
