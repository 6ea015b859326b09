#pragma once

#include <QByteArray>
#include <QString>

// What the Delete command needs of the main window: its file list, its gauge,
// the screen cursor and the window's enabled state. The main window binds
// these to its controls; tests pass recording substitutes.
class TWindowOperations {
public:
    virtual ~TWindowOperations() = default;

    // Number of entries in the file list.
    virtual int EntryCount() = 0;
    // Whether entry index (0 to EntryCount() - 1) is selected.
    virtual bool EntrySelected(int index) = 0;
    // The entry's bare file name, byte for byte as the file system holds it.
    virtual QByteArray EntryName(int index) = 0;
    // The gauge's position; it marks itself for repainting when the value changes.
    virtual void SetGaugePosition(int position) = 0;
    // Carries out a pending repaint of the gauge before returning.
    virtual void UpdateGauge() = 0;
    // Busy: the hourglass for every window of the program; otherwise the default cursor.
    virtual void SetScreenCursorBusy(bool busy) = 0;
    virtual void SetMainWindowEnabled(bool enabled) = 0;
    // Rebuilds the file list from the disk, with nothing selected: from the
    // folder it listed, shown under the path that folder has now.
    virtual void RereadFileList() = 0;
    // Asks the question with "Delete anyway" and "Cancel" (the default, and
    // Escape's); true when the user chose to delete anyway.
    virtual bool AskDeleteAnyway(const QString& question) = 0;
};
