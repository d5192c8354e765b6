/*
 * Brings the configuration record and both point tables back to their defaults.
 */
#include "compiler/DeviceConfig.h"

namespace kp {

void ResetDeviceConfig(CompilerState& state) {
  state.config = DeviceConfig{};
  state.bacnet.fill(BacnetPointEntry{});
  state.knx.fill(KnxPointEntry{});
}

}  // namespace kp
