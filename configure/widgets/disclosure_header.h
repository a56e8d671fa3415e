// A clickable header with a disclosure triangle and a bold title, painted in
// the palette's header colours and lit up under the mouse.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class DisclosureHeader : public QWidget {
  Q_OBJECT

public:
  explicit DisclosureHeader(const QString &title, QWidget *parent = nullptr);

  const QString &title() const { return title_; }
  bool is_expanded() const { return expanded_; }
  bool is_hovered() const { return hovered_; }
  // Turns the triangle without emitting toggled.
  void set_expanded(bool expanded);

  // The hover background, shared with the filter rows.
  static QColor hover_color();

  QSize sizeHint() const override;

Q_SIGNALS:
  void toggled(bool expanded);

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  QString title_;
  bool expanded_ = false;
  bool hovered_ = false;
};
