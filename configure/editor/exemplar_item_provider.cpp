#include "configure/editor/exemplar_item_provider.h"

#include "core/items.h"
#include "core/shell_property.h"

ExemplarItem::ExemplarItem(std::shared_ptr<NVItemBase> item) : item_(std::move(item)) {}

ExemplarItem::~ExemplarItem() = default;

const std::list<ExemplarItem::Property> &ExemplarItem::properties() {
  if (read_ || !item_) return properties_;
  read_ = true;
  reader_ =
      std::make_unique<ShellPropertyReader>(item_->full_path(u"", 0, false, CaseType::Unchanged));
  const std::vector<std::u16string> names = reader_->list_names();
  reader_->load(names);
  for (const std::u16string &name : names)
    properties_.push_back({property_display_name(name), name, reader_->get(name)});
  return properties_;
}

ExemplarItemProvider::ExemplarItemProvider(QObject *parent) : QObject(parent) {}

void ExemplarItemProvider::set_item(std::shared_ptr<NVItemBase> item) {
  // No item (a request none of whose paths became an item) leaves no
  // example: the last request's would describe items no longer selected.
  item_ = item ? std::make_shared<ExemplarItem>(std::move(item)) : nullptr;
  Q_EMIT exemplar_item_changed();
}
