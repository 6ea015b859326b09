#pragma once

#include <QWidget>

enum TBevelShape { bsBox, bsFrame };
enum TBevelStyle { bsLowered, bsRaised };

// A frame drawn in the button shadow and highlight colours. It takes
// no input and is drawn under the controls created after it.
class TBevel : public QWidget {
public:
    explicit TBevel(QWidget* parent = nullptr);

    void SetBounds(int left, int top, int width, int height) { setGeometry(left, top, width, height); }
    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};
