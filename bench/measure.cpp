// measure: runs a command with its standard output thrown away, and prints its wall-clock time
// in seconds, its peak resident memory in KiB and the processor time it took (user and system)
// in seconds. With --alone, the command can start no thread nor process: its user is held to
// one process (root runs it as nobody, whom the limit binds). Exits 1 if the command did not
// succeed. Usage: measure [--alone] CMD [ARG...]
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

double seconds(timeval t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Holds this process's user to the one process it runs: false if that cannot be arranged.
bool alone() {
  if (geteuid() == 0) {
    const passwd* pw = getpwnam("nobody");
    if (!pw || setgroups(0, nullptr) != 0 || setgid(pw->pw_gid) != 0 || setuid(pw->pw_uid) != 0)
      return false;
  }
  rlimit one{1, 1};
  return setrlimit(RLIMIT_NPROC, &one) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool single = argc > 1 && std::strcmp(argv[1], "--alone") == 0;
  char** cmd = argv + 1 + (single ? 1 : 0);
  if (!*cmd) {
    std::fputs("usage: measure [--alone] CMD [ARG...]\n", stderr);
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, 1) < 0 || (single && !alone())) _exit(127);
    execvp(cmd[0], cmd);
    _exit(127);
  }
  int status = 0;
  rusage use{};
  if (wait4(pid, &status, 0, &use) != pid) return 1;
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%.6f %ld %.6f\n", took.count(), use.ru_maxrss,
              seconds(use.ru_utime) + seconds(use.ru_stime));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "measure: %s failed\n", cmd[0]);
    return 1;
  }
  return 0;
}
