// A label that shows the sign "ⓘ". Where no installed font has the glyph it
// draws a circled "i" itself, keeping the sign as its text.
#pragma once

#include <QLabel>

namespace wp1::gui {

class InfoSign : public QLabel {
    Q_OBJECT

public:
    explicit InfoSign(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool drawn_;  // true: no font has the glyph, we draw it
};

}  // namespace wp1::gui
