#pragma once
// The server.properties page "文件配置".
#include "app/app_services.h"
#include "app/description_builder.h"
#include "properties/properties_page.h"

namespace vestrant {

class PropertiesFeature {
 public:
  explicit PropertiesFeature(AppServices& app);
  PropertiesFeature(const PropertiesFeature&) = delete;
  PropertiesFeature& operator=(const PropertiesFeature&) = delete;

  // With `self` null the events are bound to nothing that can run.
  static void Describe(DescriptionBuilder& b, PropertiesFeature* self);

  void OnCreated() { page_.ShowInitialValues(); }

  PropertiesPage& Page() { return page_; }

 private:
  PropertiesPage page_;
};

}  // namespace vestrant
