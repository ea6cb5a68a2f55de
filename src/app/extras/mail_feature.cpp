#include "app/extras/mail_feature.h"

#include <string>

#include "app/frame/pages.h"

namespace vestrant {

void MailFeature::Describe(DescriptionBuilder& b, MailFeature* self) {
  using K = ControlKind;
  b.In(kFeedbackPage);
  b.Heading(kFeedbackPage, {16, 12, 400, 24}, "意见反馈");
  // The boxes start with their hint texts as content; the send treats those as empty.
  b.Add(K::kTextBox, feedback::kMessageBox, kFeedbackPage, {16, 44, 766, 300},
        std::string(feedback::kMessagePlaceholder));
  b.Caption(kFeedbackPage, {16, 358, 80, 28}, "联系方式：");
  b.Add(K::kEdit, feedback::kContactBox, kFeedbackPage, {96, 358, 480, 28}, std::string(feedback::kContactPlaceholder));
  b.Add(K::kButton, feedback::kSendButton, kFeedbackPage, {642, 354, 140, 36}, "发送邮件").on.click = [self] {
    self->mail_.OnSend();
  };
}

}  // namespace vestrant
