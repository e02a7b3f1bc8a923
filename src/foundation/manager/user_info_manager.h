#pragma once
// The account operations and the cached profile of the signed-in user (the account work fills
// this in).
class UserInfoManager {
public:
    static UserInfoManager& instance();

    // Forgets the held profile, so the next use fetches it again.
    void clearCurrentUserInfo();

    int clearCount = 0;

private:
    UserInfoManager() = default;
};
