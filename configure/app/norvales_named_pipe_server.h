// The window's end of the extension's requests: the listener names the pipe,
// and each message that holds paths becomes a context_menu_selected signal.
#pragma once

#include "core/platform/named_pipe_server.h"

#include <QObject>
#include <QStringList>

#include <mutex>
#include <utility>
#include <vector>

class NorvalesNamedPipeServer : public QObject, public platform::NamedPipeServer {
  Q_OBJECT

public:
  explicit NorvalesNamedPipeServer(QObject *parent);
  // Stops and joins the listener before the object goes.
  ~NorvalesNamedPipeServer() override;

  const char *pipe_name() const override;
  // On the listener thread: checks and parses one message; the signal follows
  // on this object's thread (at once when called there).
  void handle_message(const std::vector<char> &message) override;

Q_SIGNALS:
  void context_menu_selected(int command_index, QStringList paths);

private Q_SLOTS:
  void take_requests();

private:
  // Requests parsed on the listener thread, waiting for take_requests.
  std::mutex requests_mutex_;
  std::vector<std::pair<int, QStringList>> requests_;
};
