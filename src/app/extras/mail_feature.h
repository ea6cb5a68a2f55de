#pragma once
// The feedback page "意见反馈": the message, the contact and the mail that sends them.
#include "app/app_services.h"
#include "app/description_builder.h"
#include "extras/feedback_mail.h"

namespace vestrant {

class MailFeature {
 public:
  explicit MailFeature(AppServices& app) : mail_(app.GetSettings(), app.GetUi(), &app.GetPoster()) {}
  MailFeature(const MailFeature&) = delete;
  MailFeature& operator=(const MailFeature&) = delete;

  // With `self` null the events are bound to nothing that can run.
  static void Describe(DescriptionBuilder& b, MailFeature* self);

  void OnCreated() { mail_.ShowAccount(); }

  FeedbackMail& Mail() { return mail_; }

 private:
  FeedbackMail mail_;
};

}  // namespace vestrant
