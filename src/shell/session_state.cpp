#include "src/shell/session_state.h"

#include "src/auth/sign_in.h"

namespace tt::shell {

bool signed_in(const fw::App& app) { return auth::oauth_has_session(app); }

}  // namespace tt::shell
