#pragma once

class TForm;

// The keeper of the program's forms (the application object) as a form sees
// it: a form tells it when it goes, and the main form's closing and minimising
// act on the whole program.
class TFormKeeper {
public:
    virtual TForm* MainForm() const = 0;
    virtual void RemoveForm(TForm* form) = 0;
    // Posts the quit request.
    virtual void Terminate() = 0;
    virtual void MainFormMinimized(bool minimized) = 0;

protected:
    ~TFormKeeper() = default;
};
