// A stand-alone disclosure triangle, and the triangle painter it shares with
// DisclosureHeader.
#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

class QPainter;

// The side of every disclosure triangle of the window, in pixels.
constexpr double disclosure_triangle_size = 10;

// A triangle pointing down (expanded) or right (collapsed), centred at the
// point, with sides of the given length.
void draw_disclosure_triangle(QPainter &painter, QPointF centre, bool expanded, const QColor &color,
                              double size);

// Clicking emits clicked(); the owner decides whether the triangle turns.
class DisclosureTriangle : public QWidget {
  Q_OBJECT

public:
  explicit DisclosureTriangle(QWidget *parent = nullptr);

  bool is_expanded() const { return expanded_; }
  void set_expanded(bool expanded);

  QSize sizeHint() const override;

Q_SIGNALS:
  void clicked();

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  bool expanded_ = false;
};
