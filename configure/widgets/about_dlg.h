// The About dialog: icon, name and version, the maker's notice and a link to
// the product page.
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

class QLabel;

class AboutDlg : public QDialog {
  Q_OBJECT

public:
  explicit AboutDlg(QWidget *parent = nullptr);

  // "-MS" for an installation from the store package, else "-IN".
  static QString version_text();
  // The same for a given program path.
  static QString version_text_for(const QString &program_path);
  // The product page, and the text the link shows (without the scheme).
  static QUrl product_page();
  static QString product_page_text();

  // The link in the palette's current link colour.
  void update_link_color();
  QLabel *link_label() const { return link_label_; }
  QLabel *version_label() const { return version_label_; }

  bool hasHeightForWidth() const override;

protected:
  void changeEvent(QEvent *event) override;

private Q_SLOTS:
  void linkActivated(const QString &link);

private:
  QLabel *version_label_ = nullptr;
  QLabel *link_label_ = nullptr;
};
