/*
 * Reads the current values of the touched states out of the device's filter and later sets them
 * back through it. Take fills vectors whose entries match the lists of EffectTouchedStates by
 * index, and Restore walks both side by side. The touched_ pointer marks a complete snapshot: Take
 * sets it only after every read succeeded, and Restore and Clear null it.
 */
#include "platform/EffectStateSnapshot.h"

#include "platform/StateFilterDevice.h"

bool EffectStateSnapshot::Take(StateFilterDevice& filter, const EffectTouchedStates& touched, bool samplers,
                               bool shaders) {
    Clear();
    render_.resize(touched.render.size());
    stage_.resize(touched.stage.size());
    // Size zero when samplers are not wanted, so neither the loop below nor the one in Restore
    // reaches a sampler state.
    sampler_.resize(samplers ? touched.sampler.size() : 0);
    textures_.resize(touched.textures.size());
    bool known = true;
    // The first value the filter cannot tell turns `known` false, which skips all later reads.
    for (size_t i = 0; known && i < touched.render.size(); ++i)
        known = filter.RenderStateNow(static_cast<D3DRENDERSTATETYPE>(touched.render[i]), render_[i]);
    for (size_t i = 0; known && i < touched.stage.size(); ++i)
        known = filter.StageStateNow(touched.stage[i].first,
                                     static_cast<D3DTEXTURESTAGESTATETYPE>(touched.stage[i].second), stage_[i]);
    for (size_t i = 0; known && i < sampler_.size(); ++i)
        known = filter.SamplerStateNow(touched.sampler[i].first,
                                       static_cast<D3DSAMPLERSTATETYPE>(touched.sampler[i].second), sampler_[i]);
    for (size_t i = 0; known && i < touched.textures.size(); ++i) known = filter.TextureNow(touched.textures[i], textures_[i]);
    if (known && shaders && touched.vertexShader) known = filter.VertexShaderNow(vertexShader_);
    if (known && shaders && touched.pixelShader) known = filter.PixelShaderNow(pixelShader_);
    if (!known) {
        Clear();
        return false;
    }
    // Only the address is kept, so the lists must stay alive and unchanged until Restore or Clear.
    touched_ = &touched;
    samplers_ = samplers;
    shaders_ = shaders;
    return true;
}

void EffectStateSnapshot::Restore(StateFilterDevice& filter) {
    if (!touched_) return;
    const EffectTouchedStates& touched = *touched_;
    for (size_t i = 0; i < render_.size(); ++i)
        filter.SetRenderState(static_cast<D3DRENDERSTATETYPE>(touched.render[i]), render_[i]);
    for (size_t i = 0; i < stage_.size(); ++i)
        filter.SetTextureStageState(touched.stage[i].first,
                                    static_cast<D3DTEXTURESTAGESTATETYPE>(touched.stage[i].second), stage_[i]);
    for (size_t i = 0; i < sampler_.size(); ++i)
        filter.SetSamplerState(touched.sampler[i].first, static_cast<D3DSAMPLERSTATETYPE>(touched.sampler[i].second),
                               sampler_[i]);
    for (size_t i = 0; i < textures_.size(); ++i) filter.SetTexture(touched.textures[i], textures_[i].Get());
    if (shaders_ && touched.vertexShader) filter.SetVertexShader(vertexShader_.Get());
    if (shaders_ && touched.pixelShader) filter.SetPixelShader(pixelShader_.Get());
    Clear();
}

// The vectors keep their sizes and old numbers; the null touched_ is what stops Restore from using
// them.
void EffectStateSnapshot::Clear() {
    touched_ = nullptr;
    for (auto& texture : textures_) texture.Reset();
    vertexShader_.Reset();
    pixelShader_.Reset();
}
