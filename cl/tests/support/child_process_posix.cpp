// Child processes on POSIX systems: fork, pipes and exec.
#include "cl/tests/support/child_process.h"

#include "core/text_conversion.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char **environ;

namespace cl_test {

namespace {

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
  // Writing to a child that has gone must not end the test program.
  signal(SIGPIPE, SIG_IGN);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in.read, 0);
    dup2(out.write, 1);
    dup2(err.write, 2);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  in.close_read();
  out.close_write();
  err.close_write();

  ChildResult result;
  size_t written = 0;
  if (request.input.empty()) in.close_write();
  while (out.read >= 0 || err.read >= 0) {
    pollfd fds[3];
    nfds_t count = 0;
    if (out.read >= 0) fds[count++] = {out.read, POLLIN, 0};
    if (err.read >= 0) fds[count++] = {err.read, POLLIN, 0};
    if (in.write >= 0) fds[count++] = {in.write, POLLOUT, 0};
    if (poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == in.write) {
        const ssize_t n =
            ::write(in.write, request.input.data() + written, request.input.size() - written);
        if (n > 0) written += static_cast<size_t>(n);
        if (n < 0 || written == request.input.size()) in.close_write();
        continue;
      }
      char buffer[65536];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      std::string &sink = fds[i].fd == out.read ? result.out : result.err;
      if (n > 0) {
        sink.append(buffer, static_cast<size_t>(n));
      } else if (fds[i].fd == out.read) {
        out.close_read();
      } else {
        err.close_read();
      }
    }
  }
  in.close_write();
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

} // namespace cl_test
