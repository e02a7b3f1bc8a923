#include "foundation/manager/user_info_manager.h"

UserInfoManager& UserInfoManager::instance() {
    static UserInfoManager* m = new UserInfoManager();  // lives until the process ends
    return *m;
}

void UserInfoManager::clearCurrentUserInfo() { ++clearCount; }
