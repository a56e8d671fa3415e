// Child processes on POSIX systems: fork, pipes and exec.
#include "cl/tests/support/child_process.h"

#include "core/text_conversion.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

// Starts a program with pipes on its standard streams and serves them from one thread. Arguments
// and environment become strings before the fork, so the child has just its descriptors and
// directory to set before it execs. The parent drops its copies of the child's pipe ends, then a
// poll loop feeds the input and gathers the output until both output pipes are closed. The child
// is then waited for under the same deadline, and its wait status becomes the exit code.
extern char **environ;

namespace cl_test {

namespace {

// Owns both ends, with -1 for one already closed, so closing twice does no harm and the destructor
// closes what is left. O_CLOEXEC keeps these descriptors out of the started program: holding the
// writing end of its own input, it would never see that input end.
struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  void close_read() {
    if (read >= 0) close(read);
    read = -1;
  }
  void close_write() {
    if (write >= 0) close(write);
    write = -1;
  }
};

// Names are compared together with their equals sign, so an override of PATH drops PATH=/bin but
// leaves PATHS=x alone.
std::vector<std::string>
environment_with(const std::vector<std::pair<std::string, std::string>> &overrides) {
  std::vector<std::string> result;
  for (char **entry = environ; *entry; ++entry) {
    const std::string text(*entry);
    bool replaced = false;
    for (const auto &[name, value] : overrides)
      replaced = replaced || text.rfind(name + "=", 0) == 0;
    if (!replaced) result.push_back(text);
  }
  for (const auto &[name, value] : overrides)
    result.push_back(name + "=" + value);
  return result;
}

// The pointers lead into the strings themselves, so texts must stay alive and unchanged until
// execve, which finds the end of the list by the null.
std::vector<char *> pointers(std::vector<std::string> &texts) {
  std::vector<char *> result;
  for (auto &text : texts)
    result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

} // namespace

ChildResult run_child(const ChildRequest &request) {
  std::vector<std::string> args{request.program.string()};
  for (const auto &arg : request.args)
    args.push_back(utf8_encode(arg));
  std::vector<std::string> env = environment_with(request.environment);
  std::vector<char *> argv = pointers(args), envp = pointers(env);
  const std::string cwd = request.working_directory.string();

  Pipe in, out, err;
  if (request.stdout_mode == StdoutMode::ClosedPipe) out.close_read();
  if (request.nonblocking_input) fcntl(in.read, F_SETFL, fcntl(in.read, F_GETFL) | O_NONBLOCK);
  int write_only = -1;
  if (!request.write_only_input.empty()) {
    write_only = ::open(request.write_only_input.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (write_only < 0) throw std::runtime_error("cannot open the write-only input");
  }
  const bool shared = request.stdout_mode == StdoutMode::SharedWithStderr;
  // Writing to a child that has gone must not end the test program.
  signal(SIGPIPE, SIG_IGN);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(write_only >= 0 ? write_only : in.read, 0);
    dup2(out.write, 1);
    dup2(shared ? out.write : err.write, 2);
    // The directory changes first, so a relative program path is looked up from the new one. _exit
    // skips the exit handlers and buffered output copied from the test program.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (write_only >= 0) ::close(write_only);
  // Written as far as the pipe takes at each turn, so that this loop goes on
  // reading what the child writes meanwhile.
  fcntl(in.write, F_SETFL, fcntl(in.write, F_GETFL) | O_NONBLOCK);
  // With a writing end still open here, reading out or err would never reach its end; with in.read
  // open, writing to a child that has gone would not fail.
  in.close_read();
  out.close_write();
  err.close_write();
  if (shared) err.close_read();

  ChildResult result;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + request.time_limit;
  const auto pause = std::chrono::milliseconds(50);
  // What is still to be written: the input, then each piece after a pause,
  // then the endless input again and again.
  std::string pending = request.input;
  size_t written = 0;
  size_t next_piece = 0;
  Clock::time_point piece_due = Clock::now() + pause;
  const auto input_left = [&] {
    return written < pending.size() || next_piece < request.input_pieces.size() ||
           !request.endless_input.empty();
  };
  if (write_only >= 0 || !input_left()) in.close_write();
  while (out.read >= 0 || err.read >= 0) {
    // With no input and two pieces, the first is taken up about 50 ms after the start and the
    // second at least 50 ms later; once that is written, the next turn closes the pipe and the
    // child sees the end of its input.
    if (written == pending.size() && in.write >= 0) {
      if (next_piece < request.input_pieces.size()) {
        if (Clock::now() >= piece_due) {
          pending = request.input_pieces[next_piece++];
          written = 0;
          piece_due = Clock::now() + pause;
        }
      } else if (!request.endless_input.empty()) {
        pending = request.endless_input;
        written = 0;
      } else {
        in.close_write();
      }
    }
    const bool waiting_for_piece = in.write >= 0 && written == pending.size();
    pollfd fds[3];
    nfds_t count = 0;
    if (out.read >= 0) fds[count++] = {out.read, POLLIN, 0};
    if (err.read >= 0) fds[count++] = {err.read, POLLIN, 0};
    // A pipe with room is ready at once, so polling it with nothing to write would make the loop
    // spin.
    if (in.write >= 0 && !waiting_for_piece) fds[count++] = {in.write, POLLOUT, 0};
    const auto now = Clock::now();
    if (now >= deadline && !result.killed) {
      kill(pid, SIGKILL);
      result.killed = true;
      in.close_write();
    }
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    if (waiting_for_piece) wait = 10;
    if (result.killed) wait = -1;
    if (poll(fds, count, static_cast<int>(std::max<long long>(wait, -1))) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t i = 0; i < count; ++i) {
      // A hang-up counts as well as data: the read that then returns 0 is what closes our end and
      // lets the loop finish.
      if (!fds[i].revents) continue;
      if (fds[i].fd == in.write) {
        const ssize_t n = ::write(in.write, pending.data() + written, pending.size() - written);
        if (n > 0) written += static_cast<size_t>(n);
        // On EAGAIN the rest waits for another turn. Other errors, such as EPIPE, close the pipe,
        // which also stops the refilling from endless_input.
        if (n < 0 && errno != EAGAIN) in.close_write();
        continue;
      }
      char buffer[65536];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      std::string &sink = fds[i].fd == out.read ? result.out : result.err;
      if (n > 0) {
        sink.append(buffer, static_cast<size_t>(n));
        if (fds[i].fd == out.read && request.stdout_mode == StdoutMode::FirstLineThenClosed &&
            result.out.find('\n') != std::string::npos)
          out.close_read();
      } else if (fds[i].fd == out.read) {
        out.close_read();
      } else {
        err.close_read();
      }
    }
  }
  // The child may still run with both output pipes closed: the limit holds
  // for it too.
  in.close_write();
  while (!result.killed) {
    siginfo_t info{};
    // WNOWAIT leaves the ended child for waitpid below to collect. While the child runs, waitid
    // also returns 0 but si_pid stays 0, hence the second test.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid)
      break;
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      result.killed = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by SIGKILL, signal 9, gives 128 + 9 = 137.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

} // namespace cl_test
