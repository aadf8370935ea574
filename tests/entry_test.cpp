// The program's entry as a person starts it, without a graphical session:
// it says so in one line naming the variables it looked at and ends with
// status 1 (never Qt's abort), and --version and --help answer without a
// window.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
  int status = -1;  // the exit status; -1 when ended by a signal
  int signal = 0;
  std::string out, err;
};

// Reads a pipe to its end.
std::string Drain(int fd) {
  std::string all;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<std::size_t>(got));
  close(fd);
  return all;
}

// The program with `args` in an environment of `env` alone (no display
// unless it names one; its own data folder, so no user's data is touched).
Outcome Start(const std::vector<std::string>& args, std::vector<std::string> env) {
  env.push_back("XDG_DATA_HOME=" + testing::TempDir() + "selvora-entry-data");
  env.push_back("XDG_RUNTIME_DIR=" + testing::TempDir());
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  std::vector<char*> argv{const_cast<char*>(SELVORA_PROGRAM)}, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int out[2], err[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, SELVORA_PROGRAM, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  Outcome run;
  if (spawned != 0) {
    ADD_FAILURE() << "could not start " << SELVORA_PROGRAM;
    close(out[0]);
    close(err[0]);
    return run;
  }
  run.err = Drain(err[0]);  // the program writes little: one pipe after the other cannot block it
  run.out = Drain(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

struct NoScreenRow {
  const char* name;
  std::vector<std::string> env;
  const char* named;  // what the line must name
};

TEST(Entry, WithoutAGraphicalSessionSaysSoInOneLineAndEndsWithOne) {
  const NoScreenRow rows[] = {
      {"NoDisplayVariable", {}, "DISPLAY"},
      {"DisplayWithoutAServer", {"DISPLAY=:4711"}, "DISPLAY=:4711"},
      {"WaylandWithoutACompositor",
       {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=no-compositor-here"},
       "WAYLAND_DISPLAY=no-compositor-here"},
  };
  for (const NoScreenRow& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome run = Start({}, row.env);
    EXPECT_EQ(run.signal, 0) << "ended by a signal";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_EQ(run.err.rfind("selvora: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("grafische Sitzung"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(row.named), std::string::npos) << run.err;
  }
}

TEST(Entry, VersionAndHelpAnswerWithoutAWindow) {
  const Outcome version = Start({"--version"}, {});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Selvora " SELVORA_VERSION "\n");
  EXPECT_EQ(version.err, "");
  const Outcome help = Start({"--help"}, {});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Aufruf: selvora [--version | --help]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos);
  EXPECT_EQ(help.err, "");
}

}  // namespace
