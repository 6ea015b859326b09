/*
 * Fixes a failure's text when it is constructed, so reporting it later converts nothing; an errno
 * becomes a DOS-style code first.
 */
#include "platform/system/Exception.h"

#include "platform/system/SystemErrors.h"

// FUtf8 is made from FMessage, as message is already moved from; FMessage must stay declared
// first.
Exception::Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}

EInOutError::EInOutError(int errorCode) : Exception(ErrorMessage(errorCode)), FErrorCode(errorCode) {}

EInOutError::EInOutError(int errorCode, const QString& fileName)
    : Exception(ErrorMessage(errorCode).arg(fileName)), FErrorCode(errorCode)
{
}

QString MessageOf(const std::exception& failure)
{
    const auto* own = dynamic_cast<const Exception*>(&failure);
    return own ? own->Message() : QString::fromUtf8(failure.what());
}

void CheckListIndex(int index, int count)
{
    // With count 0 even index 0 raises.
    if (index < 0 || index >= count)
        throw EListError(QStringLiteral("List index out of bounds"));
}

void RaiseSystemError(int errnoValue)
{
    throw EInOutError(DosErrorCode(errnoValue));
}
