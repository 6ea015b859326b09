#pragma once

#include "platform/widgets/Forms.h"

class QObject;
class TBitBtn;
class TImage;
class TLabel;
class TPanel;

// The About box: the program icon and four lines naming the program, its
// version, its copyright and its licence, on a framed panel, with an OK button
// that hides the box again. It is created once, hidden, and shown without
// waiting as often as the user asks; it has no close handler, so every way of
// closing it only hides it.
class TAboutBox : public TForm {
    Q_OBJECT

public:
    TAboutBox();
    ~TAboutBox() override;

    TPanel* Panel1;
    TBitBtn* OKButton;
    TImage* ProgramIcon;
    TLabel* ProductName;
    TLabel* Version;
    TLabel* Copyright;
    TLabel* Comments;

    void OKButtonClick(QObject* Sender);
};

extern TAboutBox* AboutBox;

// Where a box of the given width starts so that it keeps the centre of the box
// (left, storedWidth): the centre moves by at most half a pixel.
int CentredLeft(int left, int storedWidth, int width);
