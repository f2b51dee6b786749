#include "framework/config.h"
#include "framework/embedded.h"

namespace tt::fw {

Result<Context> build_context() {
  return parse_context(std::string(embedded_config_json()), std::string(embedded_capability_json()),
                       TOVARIN_SERVICE_ORIGIN, &embedded_assets());
}

}  // namespace tt::fw
