// Values fixed at build time, shared with the desktop host's build.
import config from '../../../build-config.json' with { type: 'json' };

export const PRODUCT_ID = config.productId;
export const APP_VERSION = config.version;
export const UPDATE_ENDPOINT = `${config.updateServiceOrigin}/api/update/check`;
export const CREDITS_ORIGIN = config.creditsOrigin;
