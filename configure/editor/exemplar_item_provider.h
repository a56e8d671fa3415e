// The example item: the first item of the latest request from File Explorer,
// which editors use to show real values.
#pragma once

#include <QObject>

#include <list>
#include <memory>
#include <string>

class NVItemBase;
class ShellPropertyReader;

class ExemplarItem {
public:
  struct Property {
    std::u16string display_name;
    std::u16string canonical_name;
    std::u16string value;
  };

  explicit ExemplarItem(std::shared_ptr<NVItemBase> item);
  ~ExemplarItem();

  const std::shared_ptr<NVItemBase> &item() const { return item_; }
  // The item's shell properties in the shell's order, read on first use.
  const std::list<Property> &properties();

private:
  std::shared_ptr<NVItemBase> item_;
  std::unique_ptr<ShellPropertyReader> reader_;
  std::list<Property> properties_;
  bool read_ = false;
};

class ExemplarItemProvider : public QObject {
  Q_OBJECT

public:
  explicit ExemplarItemProvider(QObject *parent);

  // An empty item clears the example.
  void set_item(std::shared_ptr<NVItemBase> item);
  const std::shared_ptr<ExemplarItem> &item() const { return item_; }

Q_SIGNALS:
  void exemplar_item_changed();

private:
  std::shared_ptr<ExemplarItem> item_;
};
