#include "platform/system/Exception.h"

#include "platform/system/SystemErrors.h"

Exception::Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}

EInOutError::EInOutError(int errorCode) : Exception(ErrorMessage(errorCode)), FErrorCode(errorCode) {}
