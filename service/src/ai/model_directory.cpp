/*
 * Turns a ModelProblem into a sentence for the user that quotes the model's label. It also
 * resolves a hinted chat model by trying the named model first and falling back to the directory's
 * default.
 */
#include "ai/model_directory.hpp"

namespace tessaro::service::ai {

std::string describe(ModelProblem problem, const std::string& label) {
  const std::string name = "“" + label + "”";
  switch (problem) {
    case ModelProblem::no_model:
      return "请在模型配置页面添加模型" + name + "，或为这个对话选择一个已配置的模型";
    case ModelProblem::model_disabled:
      return "模型" + name + "已停用，请在模型配置页面启用它，或为这个对话选择其他模型";
    case ModelProblem::no_provider:
      return "模型" + name + "没有可用的服务商，请在模型配置页面为它选择服务商";
  }
  return "模型" + name + "不可用";
}

std::variant<ModelRoute, ModelProblem> hinted_chat_model(ModelDirectory& directory, int64_t user_id,
                                                         const std::string& label) {
  if (!label.empty()) {
    auto named = directory.chat_model(user_id, label);
    // Any problem with the named model (missing, disabled, no provider) is dropped here. The
    // default's own result, route or problem, is returned instead.
    if (std::holds_alternative<ModelRoute>(named)) return named;
  }
  return directory.default_chat_model(user_id);
}

}  // namespace tessaro::service::ai
