// simulate FIRST_SEED COUNT: runs the seeds in one process per core. A single seed tells each of its steps.
#include <simulation/Simulation.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iostream>
#include <optional>
#include <span>
#include <thread>

namespace {

using Kiv::U64;

/// A seed takes milliseconds, so one that takes this long hangs.
constexpr unsigned secondsPerSeed = 60;
constexpr U64 mostFailuresPerWorker = 5;

/// In memory that the parent shares, so that it can name the seed that killed a worker.
struct Worker {
  pid_t process;
  // Written before the seed starts, so it names the culprit if the process dies.
  U64 seed;
  U64 passed;
  bool finished;
};

// Takes the whole text or nothing: "12x", "-1", an empty text and a number beyond 64 bits all give
// nullopt.
std::optional<U64> parseNumber(std::string_view text) {
  U64 number = 0;
  auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() ? std::optional(number) : std::nullopt;
}

void report(U64 seed, std::string const& failure) {
  std::cout << "seed " + std::to_string(seed) + ": " + failure + '\n' << std::flush;
}

void work(Worker& worker, U64 firstSeed, U64 count, std::ostream* story) {
  // `done - worker.passed` is the number of failures so far: with 7 done and 2 passed it is 5, and
  // the worker stops.
  for (U64 done = 0; done < count && done - worker.passed < mostFailuresPerWorker; ++done) {
    worker.seed = firstSeed + done;
    // Each call replaces the alarm before it. If one goes off, SIGALRM kills the worker and
    // `endedWell` reports the seed.
    alarm(secondsPerSeed);
    std::string const failure = Simulation::simulate(worker.seed, story);
    failure.empty() ? void(++worker.passed) : report(worker.seed, failure);
  }
  worker.finished = true;
}

bool endedWell(Worker const& worker) {
  int status = 0;
  // A failed fork leaves -1 here, and `waitpid` with -1 would take the status of some other
  // worker.
  if (worker.process > 0 && waitpid(worker.process, &status, 0) > 0 && status == 0) return true;
  if (worker.finished) {
    report(worker.seed, "the process failed on exit, after this or an earlier seed");
  } else {
    report(worker.seed, WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "the process failed");
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  auto const firstSeed = argc == 3 ? parseNumber(argv[1]) : std::nullopt;
  U64 const count = argc == 3 ? parseNumber(argv[2]).value_or(0) : 0;
  if (!firstSeed || count == 0) {
    std::cerr << "usage: simulate FIRST_SEED COUNT\n";
    return 2;
  }

  // `hardware_concurrency` may return 0, hence the lower bound. The upper one gives each worker at
  // least one seed.
  auto const cores = std::size_t(std::clamp<U64>(std::thread::hardware_concurrency(), 1, count));
  // Anonymous memory starts zeroed, so `passed` is 0 and `finished` is false in each worker from
  // the start.
  void* const shared =
      mmap(nullptr, cores * sizeof(Worker), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return perror("mmap"), 2;
  std::span const workers(static_cast<Worker*>(shared), cores);

  U64 next = *firstSeed;
  for (std::size_t index = 0; index < cores; ++index) {
    // The first workers take the remainder: 10 seeds on 4 cores are shared out as 3, 3, 2 and 2.
    U64 const share = count / cores + (index < count % cores);
    pid_t const process = fork();
    // The child returns from `main` here, or it would go on to fork workers of its own.
    if (process == 0) return work(workers[index], next, share, count == 1 ? &std::cout : nullptr), 0;
    workers[index].process = process;
    next += share;
  }

  bool sound = true;
  U64 passed = 0;
  for (Worker const& worker : workers) {
    // `&=` does not short-circuit, so the other workers are still waited for after one has failed.
    sound &= endedWell(worker);
    passed += worker.passed;
  }
  std::cout << passed << " of " << count << " seeds converged\n";
  return sound && passed == count ? 0 : 1;
}
