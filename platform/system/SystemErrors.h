#pragma once

// The DOS-style code that EInOutError carries for a system error number: the
// codes of the message table where one fits, else kSystemErrorBase + errno,
// which never collides with the table and is the same for the same error.
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidDrive = 15;
constexpr int kDiskFull = 101;
constexpr int kSystemErrorBase = 1000;
int DosErrorCode(int errnoValue);
