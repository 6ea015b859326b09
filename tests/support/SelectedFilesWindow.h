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
// the test machine's own disk, where nothing is asked) is a failure.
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
        if (!QuestionsExpected)
            ADD_FAILURE() << "asked: " << question.toStdString();
        return Answer;
    }

    std::vector<int> Gauge;
    int Rereads = 0;
    std::vector<QString> Questions;
    bool QuestionsExpected = false;
    bool Answer = false; // Cancel
private:
    std::vector<QByteArray> FNames;
};
