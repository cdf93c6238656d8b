// peakrun FILE PROGRAM [ARG...]: runs PROGRAM and writes the peak resident memory of that
// process alone, in kilobytes, to FILE; exits as PROGRAM did. Built without sanitizers and
// kept small, since a child starts out with its parent's resident pages counted.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) return 125;
  pid_t pid = fork();
  if (pid < 0) return 125;
  if (pid == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int st = 0;
  rusage ru{};
  if (wait4(pid, &st, 0, &ru) != pid) return 125;
  std::FILE* f = std::fopen(argv[1], "w");
  if (!f) return 125;
  bool ok = std::fprintf(f, "%ld\n", ru.ru_maxrss) > 0;
  if (std::fclose(f) != 0 || !ok) return 125;
  if (WIFSIGNALED(st)) {
    std::signal(WTERMSIG(st), SIG_DFL);
    std::raise(WTERMSIG(st));
    return 128 + WTERMSIG(st);
  }
  return WEXITSTATUS(st);
}
