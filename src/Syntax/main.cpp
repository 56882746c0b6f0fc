// The zel program: runs the interpreter on a thread with a large stack.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "Common/global.hpp"
#include "Syntax/eval.hpp"
#include "Syntax/startup.hpp"

namespace {

constexpr size_t interpreter_stack = size_t{1} << 30;  // reserved, committed on use
// How much of it recursion may use: some 150 000 nested ZEL calls, shallow enough
// that unwinding a runaway recursion after the error takes a moment, not many seconds.
constexpr size_t recursion_budget = size_t{32} << 20;

void* interpreter(void*) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  pthread_attr_t attr;
  void* low = nullptr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstack(&attr, &low, &size);
    pthread_attr_destroy(&attr);
    zel::Global::set_stack_limit(low, size, recursion_budget);
  }
  zel::Startup::run();
}

}  // namespace

int main(int argc, char** argv) {
  zel::Eval::argv.assign(argv, argv + argc);
  // Only the interpreter thread takes SIGINT, so that its blocked reads are interrupted.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, interpreter_stack);
  pthread_t t;
  if (pthread_create(&t, &attr, interpreter, nullptr) != 0) {
    std::fprintf(stderr, "zel: cannot start the interpreter thread\n");
    return 2;
  }
  pthread_join(t, nullptr);
  return 0;
}
