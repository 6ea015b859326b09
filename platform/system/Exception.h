#pragma once

#include <exception>

#include <QByteArray>
#include <QString>

// Base of every failure the program raises; it carries the text that the
// standard error report shows.
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

    // What the report shows under the message: what came of the work the
    // failure ended. Empty unless the work that caught it told.
    const QString& Details() const { return FDetails; }
    void SetDetails(QString details) { FDetails = std::move(details); }
    // A notice reports the end of work the user asked to end, not a
    // failure: its report carries the information icon.
    bool Notice() const { return FNotice; }
    void SetNotice(bool notice) { FNotice = notice; }

private:
    QString FMessage;
    QByteArray FUtf8;
    QString FDetails;
    bool FNotice = false;
};

// The text a failure is reported with: its message, or what() of a failure
// that is not one of ours.
QString MessageOf(const std::exception& failure);

// A request that the object's state does not allow ("Max less than Min.").
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// An index outside a list ("List index out of bounds").
class EListError : public Exception {
public:
    using Exception::Exception;
};

// Raises EListError unless index is one of a list's count entries.
void CheckListIndex(int index, int count);

// A failed file or directory operation, carrying its DOS-style error code
// (platform/system/SystemErrors.h) and that code's report text.
class EInOutError : public Exception {
public:
    explicit EInOutError(int errorCode);
    // For a code whose text names a file.
    EInOutError(int errorCode, const QString& fileName);
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode;
};

// Raises EInOutError with the code for a system error number.
[[noreturn]] void RaiseSystemError(int errnoValue);
