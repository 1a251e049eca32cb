// The page layout panel of the "Convert" page: a small sheet of paper with
// bands for the margins and spaces above and below the text, the header and
// footer lines, and "left"/"right" at the sides; the layout summary stands in
// the middle. The labels are children the window fills; the panel draws the
// sheet and the bands behind whichever of them are visible.
#pragma once

#include <QLabel>
#include <QWidget>

namespace wp1::gui {

class LayoutPanel : public QWidget {
    Q_OBJECT

public:
    explicit LayoutPanel(QWidget* parent = nullptr);

    QLabel* marginTop;
    QLabel* headerLine;
    QLabel* spaceTop;
    QLabel* leftSide;
    QLabel* summary;
    QLabel* rightSide;
    QLabel* spaceBottom;
    QLabel* footerLine;
    QLabel* marginBottom;

    QSize sizeHint() const override { return {220, 250}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QRect Sheet() const;
};

}  // namespace wp1::gui
