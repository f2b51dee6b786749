#include "src/shell/session_state.h"

#include <mutex>

#include "src/auth/sign_in.h"

namespace tt::shell {
namespace {

std::mutex check_mutex;
std::function<bool()> replaced_check;

}  // namespace

bool signed_in() {
  std::function<bool()> check;
  {
    std::lock_guard lock(check_mutex);
    check = replaced_check;
  }
  return check ? check() : auth::oauth_has_session();
}

void set_sign_in_check(std::function<bool()> check) {
  std::lock_guard lock(check_mutex);
  replaced_check = std::move(check);
}

}  // namespace tt::shell
