// medir-pico ARQUIVO PROGRAMA [ARGUMENTOS...]: runs the program and writes
// its peak resident memory (KB) into ARQUIVO; exits as the program did.
//
// The kernel keeps a process's peak across exec, including the memory of
// the process it was cloned from: measured straight from a large test
// process, every child would look as large as the test. Started from this
// small one, the program's figure is its own.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("uso: medir-pico ARQUIVO PROGRAMA [ARGUMENTOS...]\n", stderr);
    return 127;
  }
  const pid_t pai = getpid();
  const pid_t pid = fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    // Killed with this process (the test kills it on a hang).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != pai) _exit(127);
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int estado = 0;
  rusage uso{};
  if (wait4(pid, &estado, 0, &uso) != pid) return 127;
  if (FILE* f = std::fopen(argv[1], "w")) {
    std::fprintf(f, "%ld\n", uso.ru_maxrss);
    std::fclose(f);
  }
  if (WIFEXITED(estado)) return WEXITSTATUS(estado);
  return 128 + (WIFSIGNALED(estado) ? WTERMSIG(estado) : 0);
}
