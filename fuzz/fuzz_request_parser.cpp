// A request from File Explorer as the window's listener receives it: the
// parser takes any bytes, yields an index of -1 or more and non-empty paths,
// and the request rebuilt from what it yielded parses the same again. The
// paths are then placed as the window places them.
#include "configure/app/norvales_named_pipe_server.h"
#include "configure/app/request_items.h"
#include "core/items_set.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The handler, called on this thread: the signal comes at once.
class Parser : public NorvalesNamedPipeServer {
public:
  Parser() : NorvalesNamedPipeServer(nullptr) {
    QObject::connect(this, &NorvalesNamedPipeServer::context_menu_selected, this,
                     [this](int command_index, const QStringList &paths) {
                       ++signals_;
                       index_ = command_index;
                       paths_ = paths;
                     });
  }
  void feed(const std::vector<char> &message) { handle_message(message); }

  int signals_ = 0;
  int index_ = 0;
  QStringList paths_;
};

void discard_messages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const bool quiet = [] {
    qInstallMessageHandler(discard_messages);
    return true;
  }();
  (void)quiet;

  Parser parser;
  parser.feed(std::vector<char>(data, data + size));
  if (parser.signals_ > 1) std::abort();
  if (parser.signals_ == 0) return 0;
  if (parser.index_ < -1 || parser.paths_.isEmpty()) std::abort();
  std::vector<std::u16string> paths;
  for (const QString &path : parser.paths_) {
    if (path.isEmpty()) std::abort();
    paths.push_back(path.toStdU16String());
  }

  // What it yielded, written as the extension writes a request, gives the same.
  QJsonArray array;
  for (const QString &path : parser.paths_)
    array.append(path);
  const QByteArray again =
      QJsonDocument(QJsonObject{{"paths", array}, {"commandIndex", parser.index_}})
          .toJson(QJsonDocument::Compact);
  Parser second;
  second.feed(std::vector<char>(again.begin(), again.end()));
  if (second.signals_ != 1 || second.index_ != parser.index_ || second.paths_ != parser.paths_)
    std::abort();

  NVItemsSet items;
  request_items::add_paths(items, paths, {});
  if (items.selected().size() > paths.size()) std::abort();
  return 0;
}
