#pragma once

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "app/WindowOperations.h"

// A file list in which every entry is selected, drawing nothing: it keeps the
// gauge's positions, counts the re-reads and keeps every question asked,
// answered with Answer. A question that the test does not expect (files on
// the test machine's own disk, where nothing is asked) is a failure, except
// the one about other names for a test that KeepsOtherNames.
class TSelectedFilesWindow : public TWindowOperations {
public:
    explicit TSelectedFilesWindow(std::vector<QByteArray> names) : FNames(std::move(names)) {}

    int EntryCount() override { return int(FNames.size()); }
    bool EntrySelected(int) override { return true; }
    QByteArray EntryName(int index) override { return FNames.at(index); }
    void SetGaugePosition(int position) override { Gauge.push_back(position); }
    void UpdateGauge() override {}
    void SetScreenCursorBusy(bool) override {}
    void SetMainWindowEnabled(bool) override {}
    void RereadFileList() override { ++Rereads; }
    bool AskDeleteAnyway(const QString& question) override
    {
        Questions.push_back(question);
        // Tests that keep a second name of a file, to read what the wipe left
        // in its blocks, are asked about it and go ahead.
        if (KeepsOtherNames && question.contains(QLatin1String("(hard links)")))
            return true;
        if (!QuestionsExpected)
            ADD_FAILURE() << "asked: " << question.toStdString();
        return Answer;
    }

    std::vector<int> Gauge;
    int Rereads = 0;
    std::vector<QString> Questions;
    bool QuestionsExpected = false;
    bool Answer = false; // Cancel
    bool KeepsOtherNames = false;

private:
    std::vector<QByteArray> FNames;
};
