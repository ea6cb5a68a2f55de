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

  // The account the mail goes through, saved as it is edited; the password
  // only from the environment or its own file.
  auto edited = [self](ControlId box) {
    return [self, box](const std::string& text) { self->mail_.OnAccountEdited(box, text); };
  };
  b.Caption(kFeedbackPage, {16, 404, 80, 28}, "发信服务器：");
  b.Add(K::kEdit, feedback::kHostBox, kFeedbackPage, {96, 404, 200, 28}).on.edited = edited(feedback::kHostBox);
  b.Caption(kFeedbackPage, {304, 404, 40, 28}, "端口：");
  b.Add(K::kEdit, feedback::kPortBox, kFeedbackPage, {344, 404, 60, 28}).on.edited = edited(feedback::kPortBox);
  b.Caption(kFeedbackPage, {412, 404, 40, 28}, "账号：");
  b.Add(K::kEdit, feedback::kAccountBox, kFeedbackPage, {452, 404, 170, 28}).on.edited = edited(feedback::kAccountBox);
  b.Caption(kFeedbackPage, {630, 404, 40, 28}, "加密：");
  ControlSpec& tls = b.Add(K::kComboBox, feedback::kEncryptionBox, kFeedbackPage, {670, 404, 112, 28});
  tls.items = {"自动", "SSL/TLS", "STARTTLS"};
  tls.on.select = [self](int index) { self->mail_.OnEncryptionChosen(index); };
}

}  // namespace vestrant
