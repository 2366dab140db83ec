// link_delay: one link between two VDE switches that holds every frame for a
// fixed number of microseconds in each direction, for
// bench/network/network_bench.sh (wirefilter's delay counts whole
// milliseconds, and this kernel has no netem). Runs until it is killed; a frame that finds Limit frames already
// waiting in its direction is dropped, as a full link buffer drops it.
//   link_delay SWITCH_A SWITCH_B MICROSECONDS
// Its header is C without extern "C".
extern "C" {
#include <libvdeplug.h>
}
#include <poll.h>
#include <sys/prctl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <vector>

struct HeldFrame {
  long long DueNanoseconds;
  std::vector<char> Bytes;
};

static long long NowNanoseconds() {
  timespec Now;
  clock_gettime(CLOCK_MONOTONIC, &Now);
  return Now.tv_sec * 1000000000LL + Now.tv_nsec;
}

int main(int ArgCount, char** pArgs) {
  if (ArgCount != 4) {
    fprintf(stderr, "usage: link_delay SWITCH_A SWITCH_B MICROSECONDS\n");
    return 1;
  }
  const long long DelayNanoseconds = static_cast<long long>(atof(pArgs[3]) * 1000.0);
  const size_t Limit = 4096;
  // Timers fire to the microsecond, not within the default 50 us of slack.
  prctl(PR_SET_TIMERSLACK, 1UL);
  VDECONN* pEnds[2];
  for (int End = 0; End < 2; End++) {
    char Description[] = "link_delay";
    pEnds[End] = vde_open(pArgs[1 + End], Description, nullptr);
    if (pEnds[End] == nullptr) {
      fprintf(stderr, "link_delay: cannot connect to the switch %s: %s\n", pArgs[1 + End], strerror(errno));
      return 1;
    }
  }
  // pHeld[End]: frames that came in at End, waiting to leave at the other end.
  std::deque<HeldFrame> pHeld[2];
  std::vector<char> Buffer(VDE_ETHBUFSIZE);
  pollfd pPolls[2] = {{vde_datafd(pEnds[0]), POLLIN, 0}, {vde_datafd(pEnds[1]), POLLIN, 0}};
  for (;;) {
    long long Now = NowNanoseconds(), NextDue = -1;
    for (int End = 0; End < 2; End++) {
      while (!pHeld[End].empty() && pHeld[End].front().DueNanoseconds <= Now) {
        const std::vector<char>& Bytes = pHeld[End].front().Bytes;
        vde_send(pEnds[1 - End], Bytes.data(), Bytes.size(), 0);
        pHeld[End].pop_front();
      }
      if (!pHeld[End].empty() && (NextDue < 0 || pHeld[End].front().DueNanoseconds < NextDue))
        NextDue = pHeld[End].front().DueNanoseconds;
    }
    timespec Wait = {0, 0};
    if (NextDue >= 0) {
      Wait.tv_sec = (NextDue - Now) / 1000000000LL;
      Wait.tv_nsec = (NextDue - Now) % 1000000000LL;
    }
    if (ppoll(pPolls, 2, NextDue >= 0 ? &Wait : nullptr, nullptr) < 0) {
      if (errno == EINTR) continue;
      fprintf(stderr, "link_delay: poll failed: %s\n", strerror(errno));
      return 1;
    }
    for (int End = 0; End < 2; End++) {
      if (pPolls[End].revents & (POLLHUP | POLLERR)) {
        fprintf(stderr, "link_delay: the switch %s went away\n", pArgs[1 + End]);
        return 1;
      }
      if (!(pPolls[End].revents & POLLIN)) continue;
      ssize_t Length = vde_recv(pEnds[End], Buffer.data(), Buffer.size(), 0);
      if (Length < 14) continue;  // shorter than an Ethernet header: not a frame
      if (pHeld[End].size() >= Limit) continue;
      pHeld[End].push_back(
          {NowNanoseconds() + DelayNanoseconds, std::vector<char>(Buffer.begin(), Buffer.begin() + Length)});
    }
  }
}
