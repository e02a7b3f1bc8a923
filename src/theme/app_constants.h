/*
 * Generates each enumeration together with an enumText() overload from a single list of names, so
 * the values and their texts cannot drift apart. The macro is undefined at the end and does not
 * leak into files that include this one.
 */
#pragma once
// Small enumerations shared by screens of several areas. Each value's text form is
// "<Enumeration>.<value>", for example "LoginStatus.wait" (`enumText`). `UserInfoUpadteType` lives with
// the account service (foundation/manager/user_info.h), `ShowDialogType` with the request layer.
#include <QString>
#include <QStringList>

// The value's number is an index into the stringized list. For LoginErrorStatus, emailError is 1,
// and entry 1 of "normal,emailError,passwordError,networkError" gives
// "LoginErrorStatus.emailError". This works only while values count up from 0, so do not give an
// enumerator an explicit number. A value outside the list yields just the prefix, such as
// "LoginStatus.". Renaming an enumerator changes its text too.
#define PENWICK_SHARED_ENUM(Name, ...)                                                       \
    enum class Name { __VA_ARGS__ };                                                         \
    inline QString enumText(Name v) {                                                        \
        static const QStringList names = QString::fromLatin1(#__VA_ARGS__).remove(u' ').split(u','); \
        return QStringLiteral(#Name ".") + names.value(int(v));                              \
    }

PENWICK_SHARED_ENUM(AiWorkkMode, textType, graphType)
PENWICK_SHARED_ENUM(AiResultMode, normal, wait, reject)
PENWICK_SHARED_ENUM(TextLabelType, normal, draw, print)
PENWICK_SHARED_ENUM(ConversionType, originalDrawing, contours, depict, edit, eraser)
PENWICK_SHARED_ENUM(LoginType, loginsignin, loginsignout, loginresetpassword)
PENWICK_SHARED_ENUM(LoginStatus, normal, wait)
PENWICK_SHARED_ENUM(LoginErrorStatus, normal, emailError, passwordError, networkError)
PENWICK_SHARED_ENUM(RegisterStatus, normal, wait)
PENWICK_SHARED_ENUM(RegisterErrorStatus, normal, fristNameError, lastNameError, emailError, passwordError,
                    passwordRight, catchaError, agreenError)
PENWICK_SHARED_ENUM(ResetStatus, normal, wait)
PENWICK_SHARED_ENUM(ResetErrorStatus, normal, passwordError, newPasswordError, passwordInconsistent, passwordRight)
PENWICK_SHARED_ENUM(SpaceSelectedType, none, worksLibrary, pngLibrary, collect, trash)
PENWICK_SHARED_ENUM(FeedbackErrorStatus, normal, emailError, feedbackContentError)
PENWICK_SHARED_ENUM(UserErrorStatus, normal, firstNameError, lastNameError)
PENWICK_SHARED_ENUM(SubmitStatus, normal, wait)
PENWICK_SHARED_ENUM(UserInfoMenuType, versionDetails, about, terms, feedback, set, logout)

#undef PENWICK_SHARED_ENUM
