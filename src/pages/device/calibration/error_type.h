#pragma once
// The error state of the device pages.
enum class ErrorType {
    normal,
    cutting,   // the machine disconnected while cutting
    seekMark,  // the registration marks were not read
};
