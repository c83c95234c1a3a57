// placeholder until the platform edge lands
