#include "core/provider/output_provider.h"

#include "foundation/log/log.h"

void OutputProvider::handleDeviceDisconnect() {
    if (outputPageDisconnect) {
        outputPageDisconnect();
        return;
    }
    Log::e(QStringLiteral("OutputProvider"), QStringLiteral("OutputConfigController not init, cant update"));
}
