#include "framework/config.h"
#include "framework/embedded.h"

namespace tt::fw {

Result<Context> build_context() {
  auto context = parse_context(std::string(embedded_config_json()), std::string(embedded_capability_json()),
                               TOVARIN_SERVICE_ORIGIN, &embedded_assets());
  if (context) context->update_public_key = TOVARIN_UPDATE_PUBLIC_KEY;
  return context;
}

}  // namespace tt::fw
