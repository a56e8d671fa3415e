#include "configure/app/norvales_named_pipe_server.h"

#include <QByteArray>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaObject>
#include <QThread>

NorvalesNamedPipeServer::NorvalesNamedPipeServer(QObject *parent) : QObject(parent) {}

NorvalesNamedPipeServer::~NorvalesNamedPipeServer() {
  stop();
}

const char *NorvalesNamedPipeServer::pipe_name() const {
  return "com.norvale.pelorin.api-1";
}

void NorvalesNamedPipeServer::handle_message(const std::vector<char> &message) {
  qDebug() << "Message received";
  if (message.size() > max_message_size) {
    qDebug() << "Message too large:" << message.size() << "bytes";
    return;
  }
  const QJsonDocument document = QJsonDocument::fromJson(
      QByteArray::fromRawData(message.data(), static_cast<qsizetype>(message.size())));
  if (document.isNull()) {
    qDebug() << "Invalid JSON received";
    return;
  }
  qDebug() << "OK";
  const QJsonObject request = document.object();

  const QJsonValue index_value = request.value(QStringLiteral("commandIndex"));
  const int command_index = index_value.isDouble() ? index_value.toInt(-1) : -1;

  QStringList paths;
  const QJsonValue paths_value = request.value(QStringLiteral("paths"));
  if (paths_value.isArray()) {
    for (const QJsonValue &element : paths_value.toArray()) {
      if (!element.isString() || element.toString().isEmpty()) continue;
      QString path = element.toString();
      // The file system would read the path only up to the NUL: another entry.
      if (path.contains(QChar(u'\0'))) {
        // Shown with a visible stand-in: the log's lines end at a NUL.
        qDebug().noquote() << QStringLiteral("Exception adding path '%1': %2")
                                  .arg(path.replace(QChar(u'\0'), QChar(u'\x2400')),
                                       QStringLiteral("Path holds a NUL character"));
        continue;
      }
      paths.append(path);
    }
  }
  if (paths.isEmpty()) {
    qDebug() << "No paths";
    return;
  }
  if (QThread::currentThread() == thread()) {
    Q_EMIT context_menu_selected(command_index, paths);
    return;
  }
  // The request waits behind our own lock and the call queued by name carries
  // nothing, so none of our data crosses threads inside Qt's event queue
  // (whose locks a race checker cannot see in a Qt built without it).
  const std::lock_guard<std::mutex> lock(requests_mutex_);
  requests_.emplace_back(command_index, std::move(paths));
  if (requests_.size() == 1) QMetaObject::invokeMethod(this, "take_requests", Qt::QueuedConnection);
}

void NorvalesNamedPipeServer::take_requests() {
  std::vector<std::pair<int, QStringList>> requests;
  {
    const std::lock_guard<std::mutex> lock(requests_mutex_);
    requests.swap(requests_);
  }
  for (const auto &[command_index, paths] : requests)
    Q_EMIT context_menu_selected(command_index, paths);
}
