// Runners and parts that let the commands tests watch and steer a run.
#pragma once

#include "core/item_part.h"
#include "core/pelorin_runner.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Records what a run reports; aborts once told to. Safe for the cache workers.
class RecordingRunner : public PelorinRunner {
public:
  bool aborted() override { return abort.load(); }
  void scanning_folder(const std::u16string &path) override {
    std::lock_guard<std::mutex> lock(mutex);
    scanned.push_back(path);
  }
  void status(const std::u16string &text) override {
    std::lock_guard<std::mutex> lock(mutex);
    statuses.push_back(text);
  }

  void unread(Unread what, const std::u16string &path, const std::string &reason) override {
    std::lock_guard<std::mutex> lock(mutex);
    unread_items.push_back({what, path, reason});
  }

  struct UnreadItem {
    Unread what;
    std::u16string path;
    std::string reason;
    bool operator==(const UnreadItem &) const = default;
  };

  std::atomic<bool> abort{false};
  std::mutex mutex;
  std::vector<std::u16string> scanned;
  std::vector<std::u16string> statuses;
  std::vector<UnreadItem> unread_items;
};

// A part that runs a test's function; copies share the function.
class CallbackPart final : public ItemPartBase {
public:
  using Callback = std::function<void(GenerateContext &, NVItemBase &)>;
  explicit CallbackPart(Callback callback) : callback_(std::move(callback)) {}

  boost::json::object to_json() const override { return {{"text", ""}}; }
  Type type() const override { return Text; }
  std::unique_ptr<ItemPartBase> clone() const override {
    return std::make_unique<CallbackPart>(callback_);
  }
  void generate(GenerateContext &context, NVItemBase &item, int) const override {
    callback_(context, item);
  }
  void assign(const ItemPartBase &) override {}
  bool equals(const ItemPartBase &other) const override { return &other == this; }

private:
  Callback callback_;
};
