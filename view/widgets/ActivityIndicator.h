// A ring of dots turning while a capture run waits for the flux reader.
#pragma once

#include <QTimer>
#include <QWidget>

namespace wp1::gui {

class ActivityIndicator : public QWidget {
    Q_OBJECT

public:
    explicit ActivityIndicator(QWidget* parent = nullptr);

    bool Animate() const { return timer_.isActive(); }
    void SetAnimate(bool on);
    int FrameDelay() const { return timer_.interval(); }
    void SetFrameDelay(int ms) { timer_.setInterval(ms); }

    QSize sizeHint() const override { return {64, 64}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QTimer timer_;
    int frame_ = 0;
};

}  // namespace wp1::gui
