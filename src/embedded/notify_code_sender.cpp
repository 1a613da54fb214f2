#include "notify_code_sender.hpp"

#include <libnotify/notify.h>

#include <cstdio>
#include <mutex>
#include <thread>

namespace tessaro::embedded {

std::string mask_phone(const std::string& phone) {
  if (phone.size() < 7) return std::string(phone.size(), '*');
  return phone.substr(0, 3) + std::string(phone.size() - 7, '*') + phone.substr(phone.size() - 4);
}

void NotifyCodeSender::send(const std::string& phone, const std::string& code) {
  std::fprintf(stderr, "tessaro: sign-in code for %s: %s\n", mask_phone(phone).c_str(),
               code.c_str());
  // Showing a notification is a D-Bus round trip that can hang for long without a notification
  // daemon; the service must not wait for it.
  std::thread([phone, code] {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (!notify_is_initted() && !notify_init("Tessaro")) return;
    std::string body = "手机号 " + mask_phone(phone) + " 的登录验证码：" + code;
    NotifyNotification* note = notify_notification_new("Tessaro 登录验证码", body.c_str(), nullptr);
    GError* error = nullptr;
    if (!notify_notification_show(note, &error)) {
      std::fprintf(stderr, "tessaro: cannot show the sign-in notification: %s\n",
                   error ? error->message : "unknown error");
      g_clear_error(&error);
    }
    g_object_unref(note);
  }).detach();
}

}  // namespace tessaro::embedded
